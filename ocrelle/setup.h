#pragma once
// Set-up and tear-down of the library over its layers.
namespace ocrelle {

// 0 ready; 1 the gray engine, the format converter or the line recogniser
// failed; 2 no scanner. What an earlier set-up holds is released first; a
// failure gives back what this one acquired, in the set-up's own order.
int SetUpLibrary();
// Gives back exactly what set-up acquired; the province list stays.
void TearDownLibrary();
bool IsSetUp();

} // namespace ocrelle
