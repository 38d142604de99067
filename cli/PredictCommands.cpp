/*
 * Two commands. RunNew collects image files into a fresh LMK data file. RunPredict loads a
 * training data file, reuses or trains a landmark model, predicts landmarks for the chosen
 * specimens and saves them, with a review state, to another file. Both report counts on out and
 * problems on err, and turn an EMorvexError into exit status 1; bad arguments throw
 * std::invalid_argument.
 */
#include <filesystem>
#include <ostream>
#include <set>
#include <stdexcept>

#include "cli/Commands.h"
#include "predict/ImageList.h"
#include "predict/PredictData.h"
#include "predict/ReviewState.h"

namespace fs = std::filesystem;

namespace {

std::string OneLine(std::string m) {
  for (char& c : m)
    if (c == '\n' || c == '\r') c = ' ';
  return m;
}

// The absolute folder of a file, used as the base for relative image names; a bare "x.lmk" gives
// the current directory.
std::string FolderOf(const std::string& file) {
  return fs::absolute(fs::path(file)).parent_path().string();
}

// The option's value, from "--opt=V" or "--opt V".
bool TakeValue(const TCliArgs& args, std::size_t& i, const std::string& name, std::string& v) {
  const std::string& a = args[i];
  // In the "--opt V" form the value is the next argument, and i advances past it so the caller's
  // loop does not see it again.
  if (a == name) {
    if (i + 1 >= args.size()) throw std::invalid_argument(name + " needs a file name");
    v = args[++i];
    return true;
  }
  // An empty value after '=' is refused like a missing one.
  if (a.rfind(name + "=", 0) == 0) {
    v = a.substr(name.size() + 1);
    if (v.empty()) throw std::invalid_argument(name + " needs a file name");
    return true;
  }
  return false;
}

}  // namespace

int RunNew(const TCliArgs& args, std::ostream& out, std::ostream& err) {
  std::string target;
  bool force = false, recursive = false;
  std::vector<std::string> items;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // TakeValue may advance i; a repeated -o or --output overwrites target with the later value.
    if (TakeValue(args, i, "-o", target) || TakeValue(args, i, "--output", target)) continue;
    if (a == "--force") {
      force = true;
    } else if (a == "--recursive") {
      recursive = true;
    } else if (a.rfind("--", 0) == 0) {
      throw std::invalid_argument("unknown option " + a);
    } else {
      items.push_back(a);
    }
  }
  if (target.empty()) throw std::invalid_argument("give the data file to write with -o FILE.lmk");
  if (items.empty()) throw std::invalid_argument("give image files or folders");
  // The extension test is case-blind, so "out.lmk" and "OUT.LMK" both pass.
  if (UpperCase(ExtractFileExt(target)) != ".LMK") {
    err << target << ": the new data file must be an LMK file\n";
    return 1;
  }
  std::error_code ec;
  // When the existence check fails, ec is set and exists returns false, so the file counts as
  // absent and the write goes ahead.
  if (fs::exists(target, ec) && !force) {
    err << target << ": exists; give --force to replace it\n";
    return 1;
  }
  try {
    const auto files = CollectImageFiles(items, recursive);
    // Image names are made relative to the folder of the file being written, not to the current
    // directory.
    auto data = DataListFromImages(files, FolderOf(target));
    // Names are already relative to the data file's folder; keep their folder part.
    SaveLandmarkFile(target, *data, true, false, "", false);
    out << "specimens=" << data->Count() << '\n';
  } catch (const EMorvexError& e) {
    err << "morvex2-cli new: " << OneLine(e.what()) << "\n";
    return 1;
  }
  return 0;
}

int RunPredict(const TCliArgs& args, std::ostream& out, std::ostream& err) {
  TDecimalScope decimal(DecimalSeparator());
  std::string train, modelFile, target;
  bool onlyMissing = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (TakeDecimalOption(a)) continue;
    if (TakeValue(args, i, "--train", train) || TakeValue(args, i, "--model", modelFile) ||
        TakeValue(args, i, "--out", target))
      continue;
    if (a == "--only-missing")
      onlyMissing = true;
    else
      throw std::invalid_argument("unknown argument " + a);
  }
  if (train.empty() || target.empty())
    throw std::invalid_argument("give --train DATA.lmk and --out OUT.lmk");
  std::error_code ec;
  // equivalent is asked only when the target exists, so a new output file never stops here; the
  // training file reached under another name is refused.
  if (fs::exists(target, ec) && fs::equivalent(train, target, ec)) {
    err << target << ": write the predictions to another file than the training data\n";
    return 1;
  }
  TdataList data;
  if (!CliReadDataFile(train, data, err)) return 1;
  const std::string folder = FolderOf(train);
  const bool explicitModel = !modelFile.empty();
  // Without --model, the model file name is derived from the training file name.
  if (!explicitModel) modelFile = ModelFileFor(train);

  TPredictControl control;
  std::string lastStage;
  // Stage names starting with "Predicting" are not printed; any other stage prints once when it
  // differs from the last one seen.
  control.Progress = [&](double, const std::string& stage) {
    if (stage != lastStage && stage.rfind("Predicting", 0) != 0) err << stage << "...\n";
    lastStage = stage;
  };
  try {
    const int nLM = TrainingLandmarkCount(data);
    // The hash covers only the specimens that TrainableSpecimens picks for nLM landmarks, so a
    // stored model with another hash was trained on other data.
    const std::string hash = TrainingHashOf(data, TrainableSpecimens(data, nLM));
    TLandmarkModel model;
    if (fs::exists(modelFile, ec)) {
      model = TLandmarkModel::Load(modelFile);
      if (nLM > 0) CheckModelFits(model, nLM, modelFile);
      // An explicit --model file is kept with a warning; a default model file is dropped here and
      // retrained below.
      if (model.TrainingHash() != hash) {
        if (explicitModel) {
          err << modelFile << ": trained on other specimens than " << train << "; used as it is\n";
        } else {
          model = TLandmarkModel();  // the training specimens changed: train again
        }
      }
    }
    // Reached when no model file exists or a default model was dropped; the newly trained model
    // overwrites modelFile.
    if (model.Empty()) {
      model = TrainOnData(data, folder, TTrainOptions{}, control);
      model.Save(modelFile);
      err << "model saved to " << modelFile << "\n";
    }
    std::vector<int> which;
    if (onlyMissing) {
      which = SpecimensWithoutLandmarks(data);
    } else {
      for (int k = 0; k < data.Count(); ++k)
        if (!data.Items(k)->ImageFn().empty() && data.Items(k)->nDims() == 2) which.push_back(k);
    }
    const auto results = PredictOnData(model, data, which, folder, control);
    int missed = 0;
    std::set<int> predicted;
    // Only found results enter predicted; the set keeps each specimen index once.
    for (const auto& r : results) {
      if (r.Found) {
        predicted.insert(r.Index);
      } else {
        err << OneLine(r.Message) << "\n";
        ++missed;
      }
    }
    // The predictions go to target, never to train, and the review state records which specimens
    // were predicted.
    ApplyPredictions(data, results, !onlyMissing);
    SaveLandmarkFile(target, data, true, false, "", false);
    SaveReviewState(target, data, predicted);
    out << "predicted=" << predicted.size() << "\nnot-found=" << missed
        << "\nspecimens=" << data.Count() << '\n';
  } catch (const EMorvexError& e) {
    err << "morvex2-cli predict: " << OneLine(e.what()) << "\n";
    return 1;
  }
  return 0;
}
