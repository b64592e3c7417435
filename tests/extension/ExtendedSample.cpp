// The sample database maker's side of the worked examples of docs/ARCHITECTURE.md.
#include "ExtendedSample.h"

#include "ExtendedCatalog.h"
#include "Generators.h"

#include <cstring>
#include <vector>

namespace kinloom::testing {

const char kTriangulationRows[] =
    "insert into GM_Triangulation (kita, kitb, chromosome, cm, p1, p2, snps) values "
    "('A100', 'T200', 7, 12.25, 1000, 90000, 450), ('A100', 'M300, Jr', 0, 8, 1, 2, 3), "
    "('H400', 'A100', 22, 30.05, 16000000, 21000000, 2900);";

namespace {

using namespace sampledb;

// The new export's rows, after the rest of the service's, so that its other tables stay as they
// were.
void generateGedMatchWithTriangulations(Context& c) {
    generateGedMatch(c);
    c.db.exec(kTriangulationRows);
}

// Kindred: KD_Match, keyed by test ids ("KD10000").
void generateKindred(Context& c) {
    Random random = c.stream(0x4B1D5ED);
    Inserter match(c.db, "KD_Match", {"testid", "matchid", "name", "sex", "sharedCM", "segments"});
    for (std::int64_t i = 0; i < c.perScale(50); ++i) {
        const bool female = random.chance(500);
        match.text(numbered("KD", 10000 + i % 2)).text(numbered("KM", 20000 + i));
        match.text(awkwardOr(random, i, vocab::awkwardNames(), personName(random, female)));
        match.text(female ? "female" : "male");
        match.real(decimal(random, 8, 400, 1).value).integer(random.between(1, 20)).row();
    }
}

const ServicePart kAddedParts[] = {
    {"Kindred", generateKindred},
};

} // namespace

sampledb::Contents extendedContents() {
    static const std::vector<ServicePart> parts = [] {
        std::vector<ServicePart> all(serviceParts().begin(), serviceParts().end());
        for (ServicePart& part : all)
            if (std::strcmp(part.service, "GedMatch") == 0)
                part.generate = generateGedMatchWithTriangulations;
        all.insert(all.end(), std::begin(kAddedParts), std::end(kAddedParts));
        return all;
    }();
    return {extendedCatalog().services, extendedCatalog().schema, parts};
}

} // namespace kinloom::testing
