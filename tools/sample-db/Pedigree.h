#pragma once

#include "Fields.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kinloom::sampledb {

// One person of a generated family tree, linked to its parents by id as the tree tables do.
struct TreePerson {
    std::int64_t number = 0; // place in the pedigree: 1 is the tree's base person
    std::string personId;
    Text fatherId;
    Text motherId;
    Text given;
    Text surname;
    Text birthdate;
    Text deathdate;
    Text birthplace;
    Text deathplace;
    bool female = false;
    int birthYear = 0; // 0 when no date is stored
    int deathYear = 0;
};

struct PedigreeShape {
    int minPersons = 30;
    int maxPersons = 60;
};

// A pedigree of one match: the base person first, then its ancestors generation by generation.
// Some parents are missing, some living persons are "<Private>", a few childless ends are
// private persons without parents, and now and then a parent id points at nobody.
// newId gives a fresh, unique person id each time it is called.
std::vector<TreePerson> pedigree(Random& random, const PedigreeShape& shape,
                                 const std::function<std::string()>& newId);

// Makes the tree awkward on purpose: the father's id holds a double quote, the mother's id is
// "given" (a column name), the top of the father line names the father as its own father (a
// loop a tree walk must survive), and names, dates and places take awkward values.
void makeAwkward(std::vector<TreePerson>& tree);

// Years for the date-range columns (yyyymmdd), 0 when unknown.
std::int64_t rangeStart(int year);
std::int64_t rangeEnd(int year);

} // namespace kinloom::sampledb
