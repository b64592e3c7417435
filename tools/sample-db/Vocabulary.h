#pragma once

#include <span>
#include <string_view>

// Word lists the sample data is drawn from. The "awkward" lists hold the values that break naive
// CSV writers and text cleaners: commas, quotes, apostrophes, line breaks, accents, other scripts.
namespace kinloom::sampledb::vocab {

using Words = std::span<const std::string_view>;

Words maleGiven();
Words femaleGiven();
Words surnames();
Words places(); // "Town, County, Country"
Words countries();
Words mtHaplogroups();
Words yHaplogroups();
Words relationships();      // "3rd Cousin", ...
Words relationshipRanges(); // "2nd - 4th Cousin", ...
Words notes();

Words awkwardNames(); // whole person names
Words awkwardGiven(); // given names in trees, including the "<Private>" forms
Words awkwardSurnames();
Words awkwardPlaces();
Words awkwardNotes();
Words awkwardSurnameLists(); // "Smith, Van Dyke" and friends

} // namespace kinloom::sampledb::vocab
