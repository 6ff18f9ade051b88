#include "platform/core/CommandLine.h"

#include <getopt.h>

#include <algorithm>

std::string UsageText(const std::string& program, const std::vector<TCommandOption>& options) {
    std::vector<std::string> heads;
    size_t width = 0;
    for (const TCommandOption& o : options) {
        std::string head = std::string("  --") + o.Name;
        if (o.Argument) head += std::string(" ") + o.Argument;
        width = std::max(width, head.size());
        heads.push_back(std::move(head));
    }
    std::string text = "Usage: " + program + " [OPTION]...\n";
    for (size_t i = 0; i < options.size(); ++i)
        text += heads[i] + std::string(width + 2 - heads[i].size(), ' ') + options[i].Help + "\n";
    return text;
}

TCommandLineResult ParseCommandLine(int argc, const char* const* argv, const std::string& program,
                                    const std::vector<TCommandOption>& options) {
    std::vector<option> table;
    table.reserve(options.size() + 1);
    for (const TCommandOption& o : options)
        table.push_back({o.Name, o.Argument ? required_argument : no_argument, nullptr, 0});
    table.push_back({nullptr, 0, nullptr, 0});
    // getopt_long reorders its array: it works on a copy, so the caller's stays as it was.
    std::vector<char*> args;
    args.reserve(static_cast<size_t>(argc) + 1);
    for (int i = 0; i < argc; ++i)
        args.push_back(const_cast<char*>(argv[i]));
    args.push_back(nullptr);

    const auto refuse = [&](const std::string& reason) {
        return TCommandLineResult{UsageExitCode, "",
                                  program + ": " + reason + "\n" + UsageText(program, options)};
    };
    // The messages are ours (opterr off), and a fresh scan starts at the first argument.
    opterr = 0;
    optind = 0;
    for (;;) {
        int index = -1;
        const int c = getopt_long(argc, args.data(), ":", table.data(), &index);
        if (c == -1) break;
        // A short option is named by its letter: in a cluster such as "-xy" the argument is
        // not the option alone.
        const std::string given =
            optopt != 0 ? std::string("-") + static_cast<char>(optopt) : args[optind - 1];
        if (c == ':') return refuse("option '" + given + "' needs a value");
        if (c != 0 || index < 0) {
            const std::string name = given.substr(0, given.find('='));
            for (const TCommandOption& o : options)
                if (!o.Argument && name == std::string("--") + o.Name)
                    return refuse("option '" + name + "' takes no value");
            return refuse("unknown option '" + given + "'");
        }
        const TOptionOutcome outcome = options[static_cast<size_t>(index)].Apply(optarg);
        if (outcome.Kind == TOptionOutcome::Finish) return {0, outcome.Text, ""};
        // A value that is no good needs no usage text: the message says what is wanted.
        if (outcome.Kind == TOptionOutcome::Refuse)
            return {UsageExitCode, "", program + ": " + outcome.Text + "\n"};
    }
    if (optind < argc) return refuse(std::string("unexpected argument '") + args[optind] + "'");
    return {};
}
