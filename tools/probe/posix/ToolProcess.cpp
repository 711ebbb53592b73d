#include "tools/probe/ToolProcess.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace navu::cli {

void prepareToolProcess() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) < 0) {
            const int opened = ::open("/dev/null", O_RDWR);
            // open takes the lowest free descriptor, which is this one.
            if (opened >= 0 && opened != descriptor) {
                ::close(opened);
            }
        }
    }
#ifdef __linux__
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
}

}  // namespace navu::cli
