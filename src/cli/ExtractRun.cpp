#include "cli/ExtractRun.h"

#include "cli/ExtractSteps.h"

namespace kinloom::cli {

int runExtract(const QStringList& arguments, const std::vector<QByteArray>& givenBytes,
               const exports::Catalog& catalog) {
    auto parsed = parseStep(arguments, givenBytes, catalog);
    if (const int* status = std::get_if<int>(&parsed)) return *status;
    const Invocation& run = std::get<Invocation>(parsed);

    MadeFolder madeFolder;
    auto checked = checkStep(run, catalog, madeFolder);
    if (const int* status = std::get_if<int>(&checked)) return *status;

    ExtractSession session(run, std::get<Destination>(std::move(checked)), catalog);
    if (const auto status = session.open(madeFolder)) return *status;
    return session.close(session.run());
}

} // namespace kinloom::cli
