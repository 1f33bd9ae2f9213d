#include "History.h"

THistoryForm::THistoryForm(QWidget* parent) : QMainWindow(parent)
{
    setupUi(this);
}
