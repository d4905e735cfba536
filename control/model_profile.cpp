#include "control/model_profile.h"

namespace {

const ModelRow kRows[] = {
    {128, 1, 0, 0, "M0.B2.T1.N0", "Hw9100.wqt"},
    {131, 2, 0, 0, "M0.B2.T1.N0", "Hw9100.wqt"},
    {134, 2, 0, 0, "M0.B2.T1.N0.U0", "Hw9100.wqt"},
    {158, 1, 0, 0, "M0.B2.T0.N0", "Hw28.wqt"},
    {161, 2, 0, 0, "M0.B2.T0.N0", "Hw28.wqt"},
    {185, 2, 0, 0, "M0.B2.T1.N0.S0", "Dm47.wqt"},
    {188, 1, 0, 0, "M0.B2.T1.N0", "Dm47.wqt"},
    {191, 2, 1000, 0, "M0.B2.T1.N0.S0", "Dm47.wqt"},
    {197, 2, 1000, 20, "M0.B2.T1.N0.S0", "Dm47.wqt"},
    {497, 2, 1000, 20, "M0.B2.T1.N0.S0.U0", "Dm47.wqt"},
    {1373, 1, 0, 0, "M0.B2.T1.N0", "Hw9100.wqt"},
};

const char* const kSetNames[] = {"SPIN", "SPEX"};

}  // namespace

const ModelRow* FindModelRow(int modelCode) {
    for (const ModelRow& row : kRows) {
        if (row.modelCode == modelCode) return &row;
    }
    return nullptr;
}

const char* SpectralSetName(int index) {
    if (index < 0 || index > 1) return "";
    return kSetNames[index];
}
