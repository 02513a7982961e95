#pragma once
// The one throwaway server of the database tests, started before the first test and
// stopped after the last (when it cannot be started, no test runs and the run fails).
#include <gtest/gtest.h>

#include "core/settings.h"
#include "tests/projects/mariadb_server.h"

namespace tarvik::test {

ThrowawayMariaDb& testDb();

// Settings of the read-only account written to a settings file of the test's own.
void writeReaderSettings(SettingsStore& s);

}  // namespace tarvik::test
