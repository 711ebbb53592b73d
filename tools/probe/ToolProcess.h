#pragma once

namespace navu::cli {

// Makes the tool's own process fit to run probes, first thing in main: the
// standard descriptors 0, 1 and 2 are open (on /dev/null where they were
// closed, so that no pipe of a probe takes their place), and on Linux the
// tool becomes the parent of whatever a probe leaves running, so that it can
// end it with the probe.
void prepareToolProcess();

}  // namespace navu::cli
