#pragma once
// Reading the options of a command: "--name value" pairs among the arguments.

#include <string>
#include <vector>

// Takes the value of the option at args[i] (the next argument) into value and moves i on
// to it; false, with the reason in error, when the option is the last argument.
inline bool OptionValue(const std::vector<std::string>& args, std::size_t& i, std::string& value,
                        std::string& error) {
  if (i + 1 >= args.size()) {
    error = args[i] + " needs a value";
    return false;
  }
  value = args[++i];
  return true;
}
