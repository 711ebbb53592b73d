#include "tests/tool/ToolRun.h"

#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace tooltest {

namespace {

// A temporary file that receives one output stream of the tool.
class CaptureFile {
public:
    CaptureFile() {
        char name[] = "/tmp/navutoolXXXXXX";
        const int descriptor = ::mkstemp(name);
        if (descriptor < 0) {
            throw std::runtime_error("cannot create a temporary file");
        }
        ::close(descriptor);
        path = name;
    }
    ~CaptureFile() { ::unlink(path.c_str()); }
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    const std::string& name() const { return path; }
    std::string content() const {
        std::ifstream stream(path, std::ios::binary);
        std::ostringstream text;
        text << stream.rdbuf();
        return text.str();
    }

private:
    std::string path;
};

}  // namespace

ToolRun runTool(const std::vector<std::string>& arguments) {
    CaptureFile out;
    CaptureFile err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.name().c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.name().c_str(), O_WRONLY | O_TRUNC, 0);
    std::vector<std::string> words{NAVU_TOOL_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, NAVU_TOOL_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " NAVU_TOOL_PATH);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ToolRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = out.content();
    run.err = err.content();
    return run;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace tooltest
