/*
 * Exercises the state a progress callback keeps between library and host: reports store a clamped
 * percentage and a text, a cancel request sets a flag that later reports leave alone, and reset
 * returns all three to their start values.
 */
#include "toolkit/ProgressCallback.h"

#include <gtest/gtest.h>

namespace {

using navu::tools::ProgressCallback;

TEST(ProgressCallback, startsWithoutProgressAndWithoutCancelRequest) {
    const ProgressCallback callback;
    EXPECT_EQ(callback.getPercent(), 0);
    EXPECT_EQ(callback.getText(), "");
    EXPECT_FALSE(callback.isCancelRequested());
}

TEST(ProgressCallback, recordsTheLastReportWithThePercentageClamped) {
    struct Case {
        int reported;
        int recorded;
    };
    const Case cases[] = {{-5, 0}, {0, 0}, {42, 42}, {100, 100}, {150, 100}};
    ProgressCallback callback;
    for (const Case& c : cases) {
        // One object takes all reports, so each must replace the one before it. The text is kept
        // as given: 150 is recorded as 100 but still reads "Schritt 150".
        callback.reportProgress(c.reported, "Schritt " + std::to_string(c.reported));
        EXPECT_EQ(callback.getPercent(), c.recorded) << c.reported;
        EXPECT_EQ(callback.getText(), "Schritt " + std::to_string(c.reported));
    }
}

TEST(ProgressCallback, cancelRequestLastsUntilReset) {
    ProgressCallback callback;
    callback.requestCancel();
    callback.reportProgress(60, "Sende");
    EXPECT_TRUE(callback.isCancelRequested());

    callback.reset();
    EXPECT_FALSE(callback.isCancelRequested());
    EXPECT_EQ(callback.getPercent(), 0);
    EXPECT_EQ(callback.getText(), "");
}

// A host overrides the operations; the library calls them through the base.
TEST(ProgressCallback, derivedHostSeesReportsMadeThroughTheBase) {
    class CancellingHost : public ProgressCallback {
    public:
        void reportProgress(int percent, const std::string& text) override {
            // The base stores percentage and text; an override that leaves this call out would
            // lose both, and the text expected at the end would be missing.
            ProgressCallback::reportProgress(percent, text);
            if (percent >= 50) {
                requestCancel();
            }
        }
    };
    CancellingHost host;
    ProgressCallback& callback = host;
    callback.reportProgress(30, "Lese");
    EXPECT_FALSE(callback.isCancelRequested());
    callback.reportProgress(50, "Pruefe");
    EXPECT_TRUE(callback.isCancelRequested());
    EXPECT_EQ(callback.getText(), "Pruefe");
}

}  // namespace
