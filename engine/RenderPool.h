#pragma once

// What the engine asks of the threads that help the audio thread with one block's work: run
// every item of a job, the caller taking its share, and return when all are done. The engine
// reaches its pool through this alone, so who owns the threads can change without the DSP.
//
// Real-time: forEach allocates nothing and takes no lock; items must be short, must not block,
// and may run on several threads at once for different indices.
class RenderPool
{
public:
    virtual ~RenderPool() = default;

    // Threads that help beside the caller; with none, forEach runs every item on the caller.
    virtual int getNumWorkers() const noexcept = 0;

    // Calls item (i) for every i in [0, numItems) and returns once every call has returned, so
    // item may refer to the caller's stack.
    template <typename Item>
    void forEach (int numItems, const Item& item) noexcept
    {
        run ([] (const void* context, int index) noexcept { (*static_cast<const Item*> (context)) (index); },
             &item, numItems);
    }

protected:
    using Job = void (*) (const void* context, int item) noexcept;
    virtual void run (Job job, const void* context, int numItems) noexcept = 0;
};
