/*
 * A GoogleTest global environment, registered during static initialisation, owns the server that
 * testDb() and writeReaderSettings() reach through one pointer. Both may be called only between
 * SetUp and TearDown, because the pointer is null outside that span.
 */
#include "tests/projects/db_environment.h"

namespace tarvik::test {

namespace {

ThrowawayMariaDb* server = nullptr;

class DbEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        server = new ThrowawayMariaDb;
        ASSERT_TRUE(server->start()) << server->error().toStdString();
    }
    void TearDown() override
    {
        delete server;
        server = nullptr;
    }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DbEnvironment);

}  // namespace

ThrowawayMariaDb& testDb() { return *server; }

void writeReaderSettings(SettingsStore& s)
{
    const DbSettings d = server->readerSettings();
    writeDbSettings(s, d);
    writeDbPassword(s, d.password);
    s.sync();
}

}  // namespace tarvik::test
