/*
 * Stores the latest report and a cancel flag for callers to poll; nothing here interrupts the
 * operation itself.
 */
#include "toolkit/ProgressCallback.h"

#include <algorithm>

namespace navu::tools {

ProgressCallback::ProgressCallback() = default;

ProgressCallback::~ProgressCallback() = default;

void ProgressCallback::reportProgress(int newPercent, const std::string& newText) {
    // 130 is stored as 100, -5 as 0; an override that skips this method leaves both getters
    // unchanged.
    percent = std::clamp(newPercent, 0, 100);
    text = newText;
}

bool ProgressCallback::isCancelRequested() const {
    return cancelRequested;
}

void ProgressCallback::requestCancel() {
    cancelRequested = true;
}

int ProgressCallback::getPercent() const {
    return percent;
}

std::string ProgressCallback::getText() const {
    return text;
}

void ProgressCallback::reset() {
    percent = 0;
    text.clear();
    // Reports leave this flag set, so reusing the object needs this step.
    cancelRequested = false;
}

}  // namespace navu::tools
