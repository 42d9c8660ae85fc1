// Stands in for the update notice until the update service is part of the
// program: no update is ever offered, so it shows nothing.
import QtQuick

Item {
    implicitHeight: 0
    visible: false
}
