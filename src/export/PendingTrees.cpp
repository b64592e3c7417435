#include "export/Families.h"

#include <stdexcept>

namespace kinloom::exports {

// Placeholder until the Trees family lands; never reached from a finished build.
void runTrees(App&, const ExportCommand& command) {
    throw std::logic_error(std::string("The export ") + command.itemName + " is not available yet");
}

} // namespace kinloom::exports
