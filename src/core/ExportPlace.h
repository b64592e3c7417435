#pragma once

#include <QString>
#include <functional>

namespace kinloom {

class Connection;
class StatusLog;
class UserInterface;

// What a program lends a run of exports: the connection (nothing while none is connected), the
// status log, the dialog seam, and the folder the files go to (a call, so that a folder that
// vanished is noticed by the export that needs it).
struct ExportPlace {
    Connection* database;
    StatusLog& log;
    UserInterface& ui;
    std::function<QString()> outputFolder;
};

} // namespace kinloom
