/*
 * Turns a RelativesSource into an ExportPlan whose query comes from the source and whose header
 * comes from Relative. The plan's factory builds a RelativeWriter for the row set. That writer
 * finds each rule's column once, then for every row applies the rules in order to one reused
 * Relative and writes it as a CSV line. The helpers in relatives build the rules and leave null
 * every member that a rule's kind does not use.
 */
#include "export/Relatives.h"

namespace kinloom::exports {

namespace relatives {

RelativeRule text(std::string Relative::*field, const char* column,
                  treatments::Treatment treatment) {
    // The aggregate fills members in declaration order (column, read, text, treatment), so real,
    // integer and the flag texts stay null.
    return {column, RelativeRule::Read::Text, field, treatment};
}
RelativeRule real(double Relative::*field, const char* column, RelativeRule::Read read) {
    return {column, read, nullptr, nullptr, field};
}
RelativeRule integer(std::int64_t Relative::*field, const char* column) {
    return {column, RelativeRule::Read::Integer, nullptr, nullptr, nullptr, field};
}
RelativeRule flag(std::string Relative::*field, const char* column, const char* whenTrue,
                  const char* whenFalse) {
    return {column,   RelativeRule::Read::Flag, field, nullptr, nullptr, nullptr, whenTrue,
            whenFalse};
}

} // namespace relatives

namespace {

class RelativeWriter : public RowWriter {
public:
    RelativeWriter(const RelativesSource& source, const RowSet& row) : rules_(source.rules) {
        // Every column is resolved before the first line: a missing one ends the export here.
        columns_.reserve(rules_.size());
        for (const RelativeRule& rule : rules_)
            columns_.push_back(row.column(rule.column));
    }

    RowOutcome write(const RowSet& row, CsvWriter& out) override {
        // One record for every row: each rule overwrites its field, so nothing of the previous
        // row survives, and the texts keep their capacity.
        for (std::size_t i = 0; i < rules_.size(); ++i) {
            const RelativeRule& rule = rules_[i];
            const int column = columns_[i];
            switch (rule.read) {
            case RelativeRule::Read::Text:
                rule.treatment(relative_.*rule.text, row.bytes(column));
                break;
            case RelativeRule::Read::Double:
                relative_.*rule.real = row.real(column);
                break;
            case RelativeRule::Read::AndMeCentimorgans:
                // A stored share of 0.01 gives 0.01 × 3720 × 2 = 74.4 cM.
                relative_.*rule.real = row.real(column) * 3720.0 * 2.0;
                break;
            case RelativeRule::Read::Integer:
                relative_.*rule.integer = row.int64(column);
                break;
            case RelativeRule::Read::Flag:
                if (row.boolean(column))
                    (relative_.*rule.text).assign(rule.whenTrue);
                else if (rule.whenFalse)
                    (relative_.*rule.text).assign(rule.whenFalse);
                break;
            }
        }
        relative_.toCSV(out);
        out.endLine();
        return RowOutcome::Counted;
    }

private:
    // This refers to the source's own vector, so the source must outlive the writer. columns_[i]
    // is the column index of rules_[i].
    const std::vector<RelativeRule>& rules_;
    std::vector<int> columns_;
    Relative relative_;
};

} // namespace

ExportPlan planFor(const RelativesSource& source) {
    return ExportPlan{QString::fromLatin1(source.query), Relative().toHeader(),
                      [&source](ExportContext&, const RowSet& row) {
                          return std::make_unique<RelativeWriter>(source, row);
                      },
                      Progress::None, source.shape};
}

} // namespace kinloom::exports
