#include "app/App.h"
#include "db/DatabaseError.h"
#include "db/Schema.h"

namespace kinloom {

bool App::CreateDatabaseTables() {
    using Kind = schema::Step::Kind;
    // No transaction: every step that ran stays in effect when a later one fails.
    for (const schema::Step& step : schema::steps()) {
        switch (step.kind) {
        case Kind::Setting:
        case Kind::CreateTable:
            try {
                if (step.kind == Kind::Setting)
                    db.execute(step.a);
                else
                    db.execute(schema::createStatement(schema::table(step.a)));
            } catch (const DatabaseError& error) {
                Utilities::ShowMsg(QString::fromUtf8(error.what()));
                return false;
            }
            break;
        case Kind::AddColumn:
            // AddColumn has shown the engine's message itself.
            if (AddColumn(QString::fromUtf8(step.a), QString::fromUtf8(step.b),
                          QString::fromUtf8(step.c)))
                return false;
            break;
        case Kind::CreateIndex:
            if (CreateIndex(QString::fromUtf8(step.a), QString::fromUtf8(step.b))) return false;
            break;
        }
    }
    return true;
}

} // namespace kinloom
