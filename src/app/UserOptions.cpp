/*
 * A record made from the App starts with the App's default folder as its database path.
 */
#include "app/UserOptions.h"

#include "app/App.h"

namespace kinloom {

UserOptions::UserOptions(App& app) : dbFolder(app.GetDefaultFolder()) {}

} // namespace kinloom
