/*
 * Keeps the kind of a change and its own copy of the key from construction on, and hands both back
 * unchanged.
 */
#include "toolkit/ChangeNotification.h"

namespace navu::tools {

ChangeNotification::ChangeNotification(int changeType, const std::string& key) : changeType(changeType), key(key) {}

int ChangeNotification::getChangeType() const {
    return changeType;
}

const std::string& ChangeNotification::getKey() const {
    return key;
}

ChangeNotification::~ChangeNotification() = default;

}  // namespace navu::tools
