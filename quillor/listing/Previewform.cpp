#include "Previewform.h"

TPreviewForm::TPreviewForm(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
}
