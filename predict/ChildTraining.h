#pragma once
// Training in a forked child process (see TPredictControl::InChildProcess).

#include "predict/Predictor.h"

// The child trains and saves the model into a private temporary folder, reporting its
// progress through a pipe; the parent loads it. On cancel (or any exception from a progress
// report) the child is killed and reaped before this returns. Raises what Train raises.
TLandmarkModel TrainInChildProcess(const std::vector<TTrainSample>& samples, const TTrainOptions& o,
                                   const TPredictControl& control);
