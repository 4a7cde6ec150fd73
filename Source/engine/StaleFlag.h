#pragma once

// The stale mark every stateful mode family carries: when the engine switches away from a family it
// forgets its state once, and the family's next run starts from a clean state again.
class StaleFlag
{
public:
    // After prepare: the next run starts clean.
    void setStale() noexcept { stale = true; }

    // Forgets the state unless that has already happened since the last run.
    template <typename Forget>
    void markStale (Forget&& forget)
    {
        if (stale)
            return;
        forget();
        stale = true;
    }

    bool isStale() const noexcept { return stale; }

    // Called at the start of a run: a stale family forgets its state before it plays.
    template <typename Forget>
    void runStarting (Forget&& forget)
    {
        if (! stale)
            return;
        forget();
        stale = false;
    }

private:
    bool stale = true;
};
