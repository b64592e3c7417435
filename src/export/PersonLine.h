#pragma once

#include "export/Ancestor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kinloom::exports {

// A person as the ahnentafel walk needs it: the person's part of a tree line, ready to write, and
// the ids of the person's parents. The views point into a PersonRecord's bytes.
struct PersonLine {
    // The fields after the match key and the number, in CSV form: name, given name, surname,
    // birth year, birth place, death year, death place.
    std::string_view csv;
    // The parents' ids, empty where the stored id is blank: a blank id means "no parent".
    std::string_view fatherId;
    std::string_view motherId;
    bool withheld = false;    // named "Private" with no parent ids: left out of every tree
    bool noParentIds = false; // both parent ids blank
};

// A person reduced to the bytes of a PersonLine, with the person's id in front so that a lookup
// can compare it: the id, the father's id, the mother's id, a byte of flags and the CSV fields,
// each text behind its length. A record is made once, when the person is read, and read as often
// as the person is met.
class PersonRecord {
public:
    // Prepares the record of a person; answers the most bytes it can take. The given name loses
    // every "<Private>" (also spelt "&lt;Private&gt;"), ignoring letter case; a blank name becomes
    // "Private"; a year is the whole number after the date's last blank.
    std::size_t prepare(std::string_view id, const PersonFields& fields);
    // Writes the prepared record at out, which has room for the size prepare answered; answers
    // the record's end.
    char* write(char* out) const;

    static std::string_view idOf(const char* record);
    static PersonLine lineOf(const char* record);

private:
    std::string_view id_;
    std::string_view fatherId_;
    std::string_view motherId_;
    std::string_view givenName_;
    std::string_view surname_;
    std::string_view birthPlace_;
    std::string_view deathPlace_;
    std::int64_t birthYear_ = 0;
    std::int64_t deathYear_ = 0;
    bool withheld_ = false;
    bool noParentIds_ = false;
    std::size_t csvRoom_ = 0;
    std::string givenScratch_; // the given name, where marks were taken out of it
    std::string name_;         // the given name, a blank and the surname; or "Private"
};

} // namespace kinloom::exports
