#pragma once
// One reversible change to an edited world. Execute performs (or performs again) the change, Undo
// takes it back; the history calls them strictly alternately, starting with Execute. A command never
// keeps an object of the world alive or addressed: it finds what it changes again each time it runs,
// and does nothing when that is gone.
class BaseCommand
{
public:
    BaseCommand() = default;
    virtual ~BaseCommand() = default;
    BaseCommand(const BaseCommand&) = delete;
    BaseCommand& operator=(const BaseCommand&) = delete;

    virtual void Execute() = 0;
    virtual void Undo() = 0;
};
