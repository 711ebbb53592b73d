#pragma once

// Log levels, lowest first. A logger writes a message when its level is at or
// above the logger's threshold.
enum navu_log_level_t {
    NAVU_LOG_TRACE = 0,    // function-entry traces
    NAVU_LOG_DEBUG = 1,    // diagnostic notes
    NAVU_LOG_INFO = 2,     // progress
    NAVU_LOG_WARNING = 3,  // failures that do not end an operation
    NAVU_LOG_ERROR = 4     // errors
};
