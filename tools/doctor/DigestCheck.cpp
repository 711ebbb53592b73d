/*
 * Compares each plugin file with a digest list and turns the verdicts into findings for the
 * doctor's report. One verifier, built from the list and the directory, serves all the files. The
 * result holds exactly one finding per plugin, in the order given, and a matching file gets one
 * too, as information.
 */
#include "tools/doctor/DigestCheck.h"

#include "toolkit/DigestListVerifier.h"
#include "toolkit/ReadOnlyFile.h"

namespace navu::cli {

std::vector<Finding> checkDigests(const std::string& listPath, const std::string& directory,
                                  const std::vector<PluginFile>& plugins) {
    using Verdict = navu::tools::DigestListVerifier::Verdict;
    const navu::tools::DigestListVerifier verifier(listPath, directory);
    std::vector<Finding> findings;
    for (const PluginFile& plugin : plugins) {
        const navu::tools::ReadOnlyFile file(plugin.path);
        navu::tools::DigestListVerifier::Finding verdict;
        if (file.isOpen()) {
            verdict = verifier.check(plugin.path, file);
        } else {
            // A file that cannot be opened gets its verdict here without asking the verifier, so
            // it still yields an error finding.
            verdict = {Verdict::unreadable, "Die Datei kann nicht geoeffnet werden"};
        }
        if (verdict.verdict == Verdict::matching) {
            findings.push_back(Finding{Finding::Severity::information, plugin.file, DoctorCheck::digest,
                                       "listed with its SHA-256 digest"});
        } else {
            // Two verdicts get a prefix that names the problem; the others, such as an unreadable
            // file, show their reason alone.
            findings.push_back(Finding{Finding::Severity::error, plugin.file, DoctorCheck::digest,
                                       verdict.verdict == Verdict::notListed       ? "not listed: " + verdict.reason
                                       : verdict.verdict == Verdict::digestDiffers ? "digest differs: " + verdict.reason
                                                                                   : verdict.reason});
        }
    }
    return findings;
}

}  // namespace navu::cli
