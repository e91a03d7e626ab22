// The console dialogue of a run: the questions in their order, answered by the answers record
// where it holds an answer and by the keyboard (or the default) where it does not.
#pragma once

#include <string>

#include "core/log.hpp"
#include "io/record_reader.hpp"
#include "records/answers.hpp"
#include "records/model.hpp"

namespace rudav {

// Asks the run's questions. Each question prints its prompt lines exactly as the dialogue
// always has, whoever answers it, so that a run answered by options and a run answered on the
// keyboard write the same console text. An answer missing from the record is read from keys
// and stored in the record; without keys it takes its default answer (0, "no", for every
// yes/no and choice question) and nothing is read.
class Dialogue {
 public:
  Dialogue(Log& log, Answers& answers, io::RecordReader* keys)
      : log_(log), a_(answers), keys_(keys) {}

  // The input data file name, after the lines that open the input stage.
  std::string input_file();
  // Whether the static terms are skipped.
  bool skip_statics();
  // The settings of the static terms: integrand output (with its point), source kind and
  // Gauss-point rule.
  StaticChoices statics(const Model& m);
  // Whether the dynamic terms are skipped.
  bool skip_dynamics();
  // The settings of the dynamic terms: integrand combination, integrand output (with its point
  // and frequency; a frequency outside the computed ones stops the run) and Gauss-point rule.
  DynamicChoices dynamics(const Model& m);

 private:
  template <class T>
  T answer(std::optional<T>& field, const char* what);
  Xyz point(std::optional<Xyz>& field, const char* what);
  Xyz integrand_point(const Model& m, std::optional<Xyz>& field, const char* first,
                      const char* what);
  [[noreturn]] void refuse(const std::string& what) const;

  Log& log_;
  Answers& a_;
  io::RecordReader* keys_;
};

// The frequency number nearest to the output frequency ofreq (Hz) among 1..NOM+1 (first on
// ties), or 0 when the nearest sample of the whole frequency axis is not computed or is
// 9999 Hz away or more.
int output_sample(const Model& m, double ofreq);

}  // namespace rudav
