#include <clocale>
#include <locale>

#include <gtest/gtest.h>

// Runs every test under the user's locale (LC_ALL from the environment), as the application does,
// so that a run with a comma-decimal locale proves our number texts do not depend on it.
int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    try {
        std::locale::global(std::locale(""));
    } catch (const std::runtime_error&) {
        // The environment names a locale this machine lacks; the C locale is what remains.
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
