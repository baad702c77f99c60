#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "cli_runner.h"
#include "test_paths.h"

namespace corvane {
namespace {

using test::runCli;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Every command the README and the manual page document.
const std::vector<std::string> kCommands = {"download", "dump",   "erase", "export", "geotag",
                                            "kmz",      "render", "stats", "tree"};

// The usage line of each command, as the tool's own list prints it.
std::map<std::string, std::string> listedUsages() {
    const auto result = runCli({"--help"});
    std::map<std::string, std::string> usages;
    std::istringstream lines(result.out);
    const std::regex commandLine(R"(  corvane-cli ((\S+).*))");
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_match(line, match, commandLine)) {
            usages[match[2]] = match[1];
        }
    }
    return usages;
}

// The options ("--unit") a usage line names.
std::set<std::string> optionsOf(const std::string& usage) {
    std::set<std::string> options;
    const std::regex option(R"(--[a-z-]+)");
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option);
         it != std::sregex_iterator(); ++it) {
        options.insert(it->str());
    }
    return options;
}

TEST(CliHelpTest, VersionPrintsTheNameAndTheProjectVersion) {
    const auto result = runCli({"--version"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "corvane-cli " CORVANE_VERSION "\n");
    EXPECT_EQ(result.err, "");
}

TEST(CliHelpTest, ToolHelpListsEveryCommandAndTheWaysToAskForMore) {
    const auto result = runCli({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_THAT(result.out, HasSubstr("corvane-cli COMMAND --help\n"));
    EXPECT_THAT(result.out, HasSubstr("corvane-cli --version\n"));
    std::vector<std::string> names;
    for (const auto& [name, usage] : listedUsages()) {
        names.push_back(name);
    }
    EXPECT_EQ(names, kCommands);
}

TEST(CliHelpTest, EveryCommandExplainsItsUsageAndEachOptionOnStdout) {
    const auto usages = listedUsages();
    for (const std::string& name : kCommands) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(usages.count(name));
        const std::string& usage = usages.at(name);
        for (const char* ask : {"--help", "-h"}) {
            const auto result = runCli({name, ask});
            EXPECT_EQ(result.exitCode, 0);
            EXPECT_EQ(result.err, "");
            EXPECT_THAT(result.out, StartsWith("usage: corvane-cli " + usage + "\n\n"));
            // A line of its own explains each option: "  --unit 0|1|2   distance unit...".
            for (const std::string& option : optionsOf(usage)) {
                EXPECT_THAT(result.out, HasSubstr("\n  " + option + " ")) << option;
            }
        }
    }
}

TEST(CliHelpTest, HelpAmongOtherArgumentsRunsNothing) {
    const test::TempDir dir;
    // Without the help request this would write the export.
    const auto result =
        runCli({"export", "gpx", (dir / "none.nav").string(), (dir / "out").string(), "--help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_THAT(result.out, StartsWith("usage: corvane-cli export "));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.gpx"));

    // An option missing its value still asks for help rather than failing.
    EXPECT_EQ(runCli({"download", "--port", "--help"}).exitCode, 0);
}

TEST(CliHelpTest, UsageErrorPointsToTheCommandsHelp) {
    const auto result = runCli({"download", "--port"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(
        result.err,
        "corvane-cli: missing value after --port\n"
        "usage: corvane-cli download [--port P] [--dst FOLDER] [--unit 0|1] [--offset HOURS]\n"
        "try 'corvane-cli download --help'\n");
}

// The part of a manual page under ".SS name", up to the next heading.
std::string manualSection(const std::string& page, const std::string& name) {
    const std::string heading = ".SS " + name + "\n";
    const std::size_t start = page.find(heading);
    if (start == std::string::npos) {
        return "";
    }
    const std::regex nextHeading(R"(\n\.S[HS] )");
    std::smatch match;
    const auto from = page.begin() + static_cast<std::ptrdiff_t>(start + heading.size());
    return std::regex_search(from, page.end(), match, nextHeading)
               ? std::string(from, match[0].first)
               : std::string(from, page.end());
}

// The manual page is written by hand: it must keep up with what the tool accepts.
TEST(CliHelpTest, ManualPageExplainsEveryCommandWithItsOptions) {
    const std::string page = test::readFileBytes(CORVANE_CLI_MANUAL_PAGE);
    for (const auto& [name, usage] : listedUsages()) {
        SCOPED_TRACE(name);
        const std::string section = manualSection(page, name);
        ASSERT_NE(section, "") << "no section for " << name;
        for (const std::string& option : optionsOf(usage)) {
            // An entry of its own: ".TP", then the option in bold ("\-" is roff's minus sign).
            const std::regex entry(R"(\.TP\n\.B[IR]? \\-\\-)" + option.substr(2) + "[ \n]");
            EXPECT_TRUE(std::regex_search(section, entry)) << option;
        }
    }
    EXPECT_THAT(page, HasSubstr("\\-\\-version"));
    EXPECT_THAT(page, HasSubstr("\\-\\-help"));
}

}  // namespace
}  // namespace corvane
