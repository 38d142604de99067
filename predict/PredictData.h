#pragma once
// Landmark prediction on a data list: which specimens can train a model, training from them,
// and predictions that are computed first and written into the list only when all are done.

#include <string>
#include <vector>

#include "model/Lmkcomm.h"
#include "predict/Predictor.h"

// 2-D specimens with an image name and every landmark present (none at -1,-1), in list order
// (0-based positions). With nLM > 0 only those with that many landmarks.
std::vector<int> TrainableSpecimens(const TdataList& data, int nLM = 0);
// The landmark count most trainable specimens have (0 when none).
int TrainingLandmarkCount(const TdataList& data);
// Specimens without landmarks (no list, or every landmark missing), 0-based.
std::vector<int> SpecimensWithoutLandmarks(const TdataList& data);
// A text identifying the training specimens (image names and landmarks), kept in the model
// so that a saved model is reused only while they have not changed.
std::string TrainingHashOf(const TdataList& data, const std::vector<int>& which);

// Loads the images of the trainable specimens (reduced), trains and sets the model's training
// hash. Progress runs over image loading and training. Raises ElmkException (too few
// specimens, unreadable image), EPredictCancelled.
TLandmarkModel TrainOnData(const TdataList& data, const std::string& dataFolder,
                           const TTrainOptions& o, const TPredictControl& control);

// Refuses (ElmkException) a model made for another landmark count than nLM.
void CheckModelFits(const TLandmarkModel& m, int nLM, const std::string& modelName);

struct TPredictionResult {
  int Index = 0;  // 0-based position in the list
  bool Found = false;
  TShape DataXY;     // data coordinates (y up from the image bottom)
  double BaseX = 0;  // the image size, which becomes the specimen's base
  double BaseY = 0;
  std::string Message;  // why nothing was found
};

// Predicts the specimens at which (reading their images); changes nothing in data.
std::vector<TPredictionResult> PredictOnData(const TLandmarkModel& m, const TdataList& data,
                                             const std::vector<int>& which,
                                             const std::string& dataFolder,
                                             const TPredictControl& control);

// Writes found predictions into their specimens (a new landmark list of the model's count).
// A specimen that has landmarks is left alone unless overwrite. Answers how many were written.
int ApplyPredictions(TdataList& data, const std::vector<TPredictionResult>& results,
                     bool overwrite);

// The model file kept beside a data file: "NAME.lmk" -> "NAME.lmk.model".
std::string ModelFileFor(const std::string& dataFile);
