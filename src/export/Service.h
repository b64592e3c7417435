#pragma once

#include <span>

namespace kinloom::exports {

// One service whose downloads the database holds. It has a menu of its own, whose items are its
// exports. Every word here is one users see or the window finds things by, so each is fixed.
struct Service {
    const char* word;       // "23andMe": the start of its files' names and of its status lines
    const char* menuName;   // "andMeMenu": the object name of its menu
    const char* menuTitle;  // "23andMe": the menu's text as the bar shows it ("&" marks a key)
    const char* itemPrefix; // "andMe": each export's item name is this followed by its kind word
    const char* provider;   // "Ancestry" for Other: whose downloads these are, as documents say
};

// The program's own services in menu order: 23andMe, FTDNA, GedMatch, MyHeritage, Other. Kept
// apart from the exports, so that the sample database maker can fill each service's tables
// without the export engine.
std::span<const Service> services();

} // namespace kinloom::exports
