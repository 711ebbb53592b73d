#pragma once

// Error codes of the product.
enum navu_fehlercode {
    NAVU_OK = 0,
    NAVU_ERR_PLUGIN_INIT = 610001228,          // plugin initialisation failed
    NAVU_ERR_PLUGIN_VERSION_CHECK = 610001229  // plugin version check failed
};
