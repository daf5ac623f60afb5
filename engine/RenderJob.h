#pragma once

// One caller's block of work for the render pool, split into items that any thread may render: the
// items of a run write disjoint parts of the result, so who renders which never changes it. The
// caller writes what the items read, hands the job to RenderWorkerPool::run (which holds the rest of
// the protocol) and changes none of it until run returns with every item done.
//
// Threads: renderItem runs on the caller's thread and on the pool's workers at once, for different
// items of the same run.
class RenderJob
{
public:
    virtual ~RenderJob() = default;

    // Renders one item. Must not block, allocate or throw.
    virtual void renderItem (int item) noexcept = 0;
};
