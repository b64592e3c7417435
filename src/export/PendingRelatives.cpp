#include "export/Families.h"

#include <stdexcept>

namespace kinloom::exports {

// Placeholder until the Relatives family lands; never reached from a finished build.
void runRelatives(App&, const ExportCommand& command) {
    throw std::logic_error(std::string("The export ") + command.itemName + " is not available yet");
}

} // namespace kinloom::exports
