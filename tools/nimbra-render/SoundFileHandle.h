#pragma once

#include <sndfile.h>

#include <memory>

// An open libsndfile stream that closes itself.
struct SoundFileCloser
{
    void operator() (SNDFILE* file) const noexcept { sf_close (file); }
};

using SoundFileHandle = std::unique_ptr<SNDFILE, SoundFileCloser>;
