// The main function of every test binary. The cases share process-wide state
// (the service factory, the settings, loaded plugin libraries), so a case is
// sure of a fresh start only when it runs alone in its process, as CTest runs
// it. Started with a selection of more than one case, the binary therefore
// runs each selected case in a child process of its own and sums up.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string quoted(const std::string& argument) {
    return '"' + argument + '"';
}

bool isFilterOption(const std::string& argument) {
    return argument.rfind("--gtest_filter", 0) == 0 || argument.rfind("-gtest_filter", 0) == 0;
}

// Runs `program` with the arguments it was given, its case selection replaced
// by the one case `name`; true when the case passed.
bool runCaseAlone(const std::string& program, const std::vector<std::string>& arguments, const std::string& name) {
    std::string command = quoted(program);
    for (const std::string& argument : arguments) {
        if (!isFilterOption(argument)) {
            command += ' ' + quoted(argument);
        }
    }
    command += ' ' + quoted("--gtest_filter=" + name);
#if defined(_WIN32)
    // cmd.exe drops the first and the last quote of its command line.
    command = '"' + command + '"';
#endif
    std::cout.flush();
    return std::system(command.c_str()) == 0;
}

// Takes over before the first case when more than one case is selected:
// GoogleTest has applied the filter by then, so the selection is exactly the
// cases it would run.
class CasePerProcess : public testing::EmptyTestEventListener {
public:
    CasePerProcess(std::string program, std::vector<std::string> arguments)
        : program(std::move(program)), arguments(std::move(arguments)) {}

    void OnTestProgramStart(const testing::UnitTest& unitTest) override {
        std::vector<std::string> selected;
        for (int suiteIndex = 0; suiteIndex < unitTest.total_test_suite_count(); ++suiteIndex) {
            const testing::TestSuite& suite = *unitTest.GetTestSuite(suiteIndex);
            for (int caseIndex = 0; caseIndex < suite.total_test_count(); ++caseIndex) {
                const testing::TestInfo& info = *suite.GetTestInfo(caseIndex);
                if (info.should_run()) {
                    selected.push_back(std::string(info.test_suite_name()) + "." + info.name());
                }
            }
        }
        if (selected.size() < 2) {
            return;
        }
        std::cout << "[==========] " << selected.size() << " cases, each in a process of its own\n";
        std::vector<std::string> failed;
        for (const std::string& name : selected) {
            if (!runCaseAlone(program, arguments, name)) {
                failed.push_back(name);
            }
        }
        std::cout << "[==========] " << selected.size() << " cases ran, " << selected.size() - failed.size()
                  << " passed, " << failed.size() << " failed\n";
        for (const std::string& name : failed) {
            std::cout << "[  FAILED  ] " << name << '\n';
        }
        std::cout.flush();
        std::exit(failed.empty() ? EXIT_SUCCESS : EXIT_FAILURE);
    }

private:
    std::string program;
    std::vector<std::string> arguments;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string program = argv[0];
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new CasePerProcess(program, arguments));
    return RUN_ALL_TESTS();
}
