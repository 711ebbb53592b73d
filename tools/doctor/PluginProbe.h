#pragma once

#include <optional>
#include <string>

#include "tools/doctor/ProbeFacts.h"
#include "tools/probe/ProbeWork.h"

namespace navu::cli {

// Loads one plugin library the way the library registers it (protocol entry
// point, then the initialisation against an AnnouncementRecorder), looks up
// every function the plugin names (with the exported name it likely meant
// where one is missing), calls the on-load function, each service factory
// once with a key its pattern accepts (deleting what it returns) and the
// on-unload function, unloads the library again and reports the facts.
// Runs plugin code: only in a probe process.
ProbeFacts probePlugin(const std::string& fullPath);

// The doctor's work in a probe ("doctor", one file): the facts of
// probePlugin and what the library logged meanwhile.
extern const ProbeWork kDoctorWork;

// A service key that `pattern` accepts as a whole, sampled from the pattern
// and checked with the library's competence check; none when no tried key
// is accepted (or the pattern does not compile).
std::optional<std::string> keyAcceptedBy(const std::string& pattern);

// A key `pattern` most likely accepts: each literal as it stands, the first
// alternative of a group, the first character of a class, one occurrence of
// a repeated atom and a plain stand-in for "." and the character escapes.
std::string sampleKey(const std::string& pattern);

// The characters every key `pattern` accepts begins with, as far as they can
// be read off the pattern: up to its first special character, without a
// character a quantifier follows.
std::string literalBeginning(const std::string& pattern);

}  // namespace navu::cli
