#include "cli.hpp"

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>

namespace client::cli {

std::variant<CommandLine, int> parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"The Kelva desktop client", "client"};
    std::string config;
    app.add_option("-c,--config", config, "An additional YAML configuration file")->type_name("PATH");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        app.exit(e, out, err);
        return USAGE_EXIT_STATUS;
    }
    CommandLine line;
    if (app.count("--config") > 0) line.config = std::filesystem::path(config);
    return line;
}

}  // namespace client::cli
