#include "app/AppFolder.h"
#include "app/UserOptions.h"
#include "app/Workplace.h"
#include "core/Errors.h"
#include "core/UserInterface.h"

#include <QDir>

namespace kinloom {

namespace {

// Documents/Strandwise holds the options file; export files go to the chosen folder, or there.
class DesktopWorkplace : public Workplace {
public:
    std::unique_ptr<UserOptions> startingOptions() override { return nullptr; }
    OptionsKept optionsKept() const override { return OptionsKept::InFile; }

    QString applicationFolder(UserInterface& ui) override { return detail::ensureAppFolder(ui); }

    QString outputFolder(const QString& chosen, UserInterface& ui) override {
        try {
            // A chosen folder that is gone, or that is now a file, falls back to the default
            // folder.
            if (detail::folderExists(chosen)) return QDir::toNativeSeparators(chosen);
            return detail::ensureAppFolder(ui);
        } catch (const std::exception&) {
            showMessage(ui, QStringLiteral("GetOutputFolder error"));
            throw ApplicationQuit{};
        }
    }
};

} // namespace

std::unique_ptr<Workplace> desktopWorkplace() {
    return std::make_unique<DesktopWorkplace>();
}

} // namespace kinloom
