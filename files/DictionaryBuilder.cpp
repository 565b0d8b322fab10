#include "files/DictionaryBuilder.h"

#include "files/AddLines.h"

DictionaryBuilder::Added DictionaryBuilder::Add(std::string_view line, wordkey::Key32 letters) {
  return AddLine<PortableKernel, false>(line, letters);
}

void DictionaryBuilder::Forget() {
  store_.Forget();
  grouping_.Forget();
}

Dictionary DictionaryBuilder::Finish(const std::function<void()>& serve) {
  Dictionary d = grouping_.Finish(store_, serve);
  store_.Release();
  grouping_.Forget();
  return d;
}
