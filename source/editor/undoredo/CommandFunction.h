#pragma once
// A callable with its argument values, stored for a function command. The arguments are values that
// find their objects again (a world and entity ids), never addresses of entities or components.
#include <functional>
#include <tuple>
#include <utility>

#include "editor/undoredo/CommandFunctionWrapper.h"

template <typename... Args>
class CommandFunction : public CommandFunctionWrapper
{
public:
    CommandFunction(std::function<void(Args...)> function, Args... args)
        : m_Function(std::move(function)), m_Arguments(std::move(args)...)
    {
    }

    void Invoke() override { std::apply(m_Function, m_Arguments); }

private:
    std::function<void(Args...)> m_Function;
    std::tuple<Args...> m_Arguments;
};
