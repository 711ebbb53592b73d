// One process that registers every plugin of a directory through the
// library, with no probe around the plugin code: the baseline of the tool's
// benchmarks. Usage: navu_bench_registrar <plugin directory>

#include <iostream>

#include "bench/BenchManager.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: navu_bench_registrar <plugin directory>\n";
        return 2;
    }
    navubench::BenchManager registrar(nullptr);
    registrar.setPluginSearchPath(argv[1]);
    // Whatever the start found in the settings' directory goes: only the
    // files given are registered, as the tool registers them.
    registrar.destroyPlugins();
    registrar.registerPlugins("");
    return registrar.getNumberOfPlugins(navu::plugin2::PluginManager::REGISTERED_PLUGINS) > 0 ? 0 : 2;
}
