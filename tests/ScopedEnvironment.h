/*
 * Changes the process's environment variables and puts back, on destruction, what each held before
 * this object first touched it.
 */
#pragma once

// Environment variables set for one test, as the program's start reads them.

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace testenvironment
{
    // Sets environment variables (nullptr unsets one) for the life of the object.
    class ScopedEnvironment
    {
    public:
        ScopedEnvironment() = default;
        ScopedEnvironment (std::initializer_list<std::pair<const char*, const char*>> variables)
        {
            for (const auto& [name, value] : variables)
                set (name, value);
        }

        ~ScopedEnvironment()
        {
            for (const auto& [name, value] : previous)
            {
                if (value)
                    setenv (name.c_str(), value->c_str(), 1);
                else
                    unsetenv (name.c_str());
            }
        }

        void set (const char* name, const char* value)
        {
            // Only the first change of a name is remembered: if A was 1 and is set to 2 and then
            // 3, the saved value stays 1, which the destructor restores.
            if (previous.count (name) == 0)
            {
                const char* old = std::getenv (name);
                // The text is copied because a later setenv may invalidate getenv's pointer;
                // nullopt keeps "was unset" distinct from "was empty".
                previous[name] = old != nullptr ? std::optional<std::string> (old) : std::nullopt;
            }
            if (value != nullptr)
                setenv (name, value, 1);
            else
                unsetenv (name);
        }

    private:
        std::map<std::string, std::optional<std::string>> previous;
    };
}
