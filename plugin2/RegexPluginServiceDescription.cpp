#include "plugin2/RegexPluginServiceDescription.h"

#include <boost/xpressive/xpressive_dynamic.hpp>

#include "plugin2/LibraryLog.h"

namespace navu::plugin2 {

namespace xpressive = boost::xpressive;

RegexPluginServiceDescription::RegexPluginServiceDescription(iface::PluginServiceType type,
                                                             const std::string& serviceFactoryName,
                                                             const std::string& regex,
                                                             const std::string& systemCheckInfo)
    : type(type),
      serviceFactoryName(serviceFactoryName),
      regex(regex),
      compiledRegex(std::make_shared<const xpressive::sregex>(
          xpressive::sregex::compile(regex, xpressive::regex_constants::icase))),
      systemCheckInfo(systemCheckInfo) {}

iface::PluginServiceType RegexPluginServiceDescription::getType() const { return type; }

const std::string& RegexPluginServiceDescription::getServiceFactoryName() const { return serviceFactoryName; }

const std::string& RegexPluginServiceDescription::getRegex() const { return regex; }

const std::string& RegexPluginServiceDescription::getSystemCheckInfo() const { return systemCheckInfo; }

const xpressive::sregex& RegexPluginServiceDescription::getCompiledRegex() const { return *compiledRegex; }

PluginV2* RegexPluginServiceDescription::getPlugin() { return plugin; }

void RegexPluginServiceDescription::setPlugin(PluginV2* newPlugin) { plugin = newPlugin; }

bool RegexPluginServiceDescription::checkCompetence(const std::string& key) const {
    detail::FunctionTrace trace(NAVU_LOG_TRACE, "navu::plugin2::RegexPluginServiceDescription::checkCompetence");
    // A results object reused per thread keeps the match free of allocations;
    // it holds nothing of this description after the call.
    thread_local xpressive::smatch results;
    return xpressive::regex_match(key, results, *compiledRegex);
}

}  // namespace navu::plugin2
