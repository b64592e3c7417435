#include "Pedigree.h"

#include <map>

namespace kinloom::sampledb {

namespace {

// Ahnentafel numbers present in the tree, base person first, parents breadth first.
std::vector<std::int64_t> shapeNumbers(Random& random, int target) {
    for (;;) {
        std::vector<std::int64_t> numbers{1};
        for (std::size_t next = 0; next < numbers.size(); ++next) {
            if (static_cast<int>(numbers.size()) >= target) break;
            const std::int64_t n = numbers[next];
            // The base person's parents are almost always known; further up, gaps appear.
            if (n == 1 || random.chance(900)) numbers.push_back(2 * n);
            if (static_cast<int>(numbers.size()) >= target) break;
            if (n == 1 || random.chance(870)) numbers.push_back(2 * n + 1);
        }
        if (static_cast<int>(numbers.size()) >= target) return numbers;
        // A line died out early: draw again so that every tree has its intended size.
    }
}

Text missingParentId(Random& random, const std::function<std::string()>& newId) {
    const auto roll = random.below(100);
    if (roll < 70) return std::string();
    if (roll < 95) return std::nullopt;
    return newId(); // an id of a person that was never downloaded
}

} // namespace

std::vector<TreePerson> pedigree(Random& random, const PedigreeShape& shape,
                                 const std::function<std::string()>& newId) {
    const int target = static_cast<int>(random.between(shape.minPersons, shape.maxPersons));
    const std::vector<std::int64_t> numbers = shapeNumbers(random, target);

    std::map<std::int64_t, std::size_t> index;
    std::vector<TreePerson> tree(numbers.size());
    std::vector<int> years(numbers.size()); // birth years, also of persons whose dates are hidden
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        tree[i].number = numbers[i];
        tree[i].personId = newId();
        index[numbers[i]] = i;
    }

    for (TreePerson& p : tree) {
        const std::int64_t n = p.number;
        const bool hasFather = index.contains(2 * n);
        const bool hasMother = index.contains(2 * n + 1);
        p.fatherId = hasFather ? Text(tree[index[2 * n]].personId) : missingParentId(random, newId);
        p.motherId =
            hasMother ? Text(tree[index[2 * n + 1]].personId) : missingParentId(random, newId);
        p.female = n == 1 ? random.chance(500) : n % 2 == 1;

        // Years run backwards from the base person, a generation at a time.
        const int childYear = n == 1 ? 0 : years[index[n / 2]];
        const int year = n == 1 ? static_cast<int>(random.between(1935, 1995))
                                : childYear - static_cast<int>(random.between(19, 42));
        years[index[n]] = year;
        const int death = year + static_cast<int>(random.between(25, 96));

        // The father line carries the child's surname; mothers bring their own.
        const bool fatherOfSomeone = n > 1 && n % 2 == 0;
        const Text childSurname = n == 1 ? Text() : tree[index[n / 2]].surname;
        std::string family = fatherOfSomeone && childSurname ? *childSurname : surname(random);
        p.surname = random.chance(10) ? Text(std::string(random.pick(vocab::awkwardSurnames())))
                                      : Text(family);
        p.given = givenName(random, p.female);
        if (random.chance(10)) p.given = std::string(random.pick(vocab::awkwardGiven()));

        const bool living = death > 2024 && year > 1925;
        if (living && random.chance(650)) {
            // The services hide living persons: the name becomes "<Private>", dates go.
            p.given = random.chance(850) ? "<Private>" : "&lt;Private&gt;";
            if (random.chance(50)) p.given = "Ann <Private>";
            p.birthdate = std::string();
            p.deathdate = std::string();
        } else {
            p.birthdate = treeDate(random, year);
            p.deathdate = death > 2024 ? Text(std::string()) : treeDate(random, death);
            p.birthYear = p.birthdate && !p.birthdate->empty() ? year : 0;
            p.deathYear = p.deathdate && !p.deathdate->empty() ? death : 0;
        }
        p.birthplace =
            random.chance(20) ? std::string(random.pick(vocab::awkwardPlaces())) : place(random);
        p.deathplace = random.chance(300) ? Text(std::string()) : Text(place(random));
        if (random.chance(15)) p.deathplace = std::nullopt;

        // A few dead ends are private persons without any parent: nothing to show for them.
        if (!hasFather && !hasMother && n > 1 && random.chance(30)) {
            p.given = "<Private>";
            p.surname = std::string();
            p.fatherId = std::string();
            p.motherId = std::string();
        }
    }
    return tree;
}

void makeAwkward(std::vector<TreePerson>& tree) {
    auto find = [&](std::int64_t number) -> TreePerson* {
        for (TreePerson& p : tree)
            if (p.number == number) return &p;
        return nullptr;
    };
    TreePerson* base = find(1);
    TreePerson* father = find(2);
    TreePerson* mother = find(3);
    if (!base || !father || !mother) return;
    base->given = "Ann <Private>";
    father->given = "José";
    father->surname = "Müller";
    father->birthplace = "\"Little\" Falls, Herkimer, New York, USA";
    father->deathplace = "Farm near Oslo\r\nNorway";
    mother->given = "Ωμέγα";
    mother->surname = "山田";
    mother->birthplace = "東京都, 日本";
    father->personId = "Q\"" + father->personId;
    base->fatherId = father->personId;
    mother->personId = "given";
    base->motherId = mother->personId;
    std::int64_t top = 2;
    while (find(top * 2))
        top *= 2;
    TreePerson* topFather = find(top);
    if (topFather != father) topFather->fatherId = father->personId;
}

std::int64_t rangeStart(int year) {
    return year > 0 ? static_cast<std::int64_t>(year) * 10000 + 101 : 0;
}
std::int64_t rangeEnd(int year) {
    return year > 0 ? static_cast<std::int64_t>(year) * 10000 + 1231 : 0;
}

} // namespace kinloom::sampledb
