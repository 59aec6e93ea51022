<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>InformationPage</name>
    <message>
        <source>information</source>
        <translation>information</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>Device:</translation>
    </message>
    <message>
        <source>SN:</source>
        <translation>SN:</translation>
    </message>
    <message>
        <source>Machine No:</source>
        <translation>Machine No:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Date:</translation>
    </message>
    <message>
        <source>Company:</source>
        <translation>Company:</translation>
    </message>
    <message>
        <source>Tester:</source>
        <translation>Tester:</translation>
    </message>
    <message>
        <source>Auditor:</source>
        <translation>Auditor:</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Report</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>UV Energy Meter</source>
        <translation>UV Energy Meter</translation>
    </message>
</context>
<context>
    <name>ProducePage</name>
    <message>
        <source>warn</source>
        <translation>warn</translation>
    </message>
    <message>
        <source>Please Connecting instrument!</source>
        <translation>Please Connecting instrument!</translation>
    </message>
    <message>
        <source>information</source>
        <translation>information</translation>
    </message>
    <message>
        <source>Warn</source>
        <translation>Warn</translation>
    </message>
    <message>
        <source>Read instrument Error!</source>
        <translation>Read instrument Error!</translation>
    </message>
    <message>
        <source>parameter configuration success!</source>
        <translation>parameter configuration success!</translation>
    </message>
    <message>
        <source>Write instrument Error!</source>
        <translation>Write instrument Error!</translation>
    </message>
    <message>
        <source>Read language Error!</source>
        <translation>Read language Error!</translation>
    </message>
    <message>
        <source>Please select at least one measure band！</source>
        <translation>Please select at least one measure band！</translation>
    </message>
    <message>
        <source>Write language Error!</source>
        <translation>Write language Error!</translation>
    </message>
    <message>
        <source>Read curve data fail!</source>
        <translation>Read curve data fail!</translation>
    </message>
    <message>
        <source>Getting data,please wait …</source>
        <translation>Getting data,please wait …</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Failed to read device information!</source>
        <translation>Failed to read device information!</translation>
    </message>
    <message>
        <source>Read key infomation fail!</source>
        <translation>Read key infomation fail!</translation>
    </message>
    <message>
        <source>Read MeterNo Fail!</source>
        <translation>Read MeterNo Fail!</translation>
    </message>
    <message>
        <source>Getting data,please wait   </source>
        <translation>Getting data,please wait   </translation>
    </message>
    <message>
        <source>please get data first!</source>
        <translation>please get data first!</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>Device Information</source>
        <translation>Device Information</translation>
    </message>
    <message>
        <source>SN:</source>
        <translation>SN:</translation>
    </message>
    <message>
        <source>Device Name:</source>
        <translation>Device Name:</translation>
    </message>
    <message>
        <source>Firmware Version:</source>
        <translation>Firmware Version:</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Setup</translation>
    </message>
    <message>
        <source>Trigger mode</source>
        <translation>Trigger mode</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Trigger Power</source>
        <translation>Trigger Power</translation>
    </message>
    <message>
        <source>1.0</source>
        <translation>1.0</translation>
    </message>
    <message>
        <source>mW/cm²</source>
        <translation>mW/cm²</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Smooth</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>OFF</translation>
    </message>
    <message>
        <source>50Hz</source>
        <translation>50Hz</translation>
    </message>
    <message>
        <source>60Hz</source>
        <translation>60Hz</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>General Setup</source>
        <translation>General Setup</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>Chinese</translation>
    </message>
    <message>
        <source>Measure Band:</source>
        <translation>Measure Band:</translation>
    </message>
    <message>
        <source>UVA</source>
        <translation>UVA</translation>
    </message>
    <message>
        <source>UVB</source>
        <translation>UVB</translation>
    </message>
    <message>
        <source>UVC</source>
        <translation>UVC</translation>
    </message>
    <message>
        <source>UVV</source>
        <translation>UVV</translation>
    </message>
    <message>
        <source>Smooth:</source>
        <translation>Smooth:</translation>
    </message>
    <message>
        <source>Standard Selection:</source>
        <translation>Standard Selection:</translation>
    </message>
    <message>
        <source>BW-STD(Enterprise)</source>
        <translation>BW-STD(Enterprise)</translation>
    </message>
    <message>
        <source>JJG 879-2015(National)</source>
        <translation>JJG 879-2015(National)</translation>
    </message>
    <message>
        <source>Unit:</source>
        <translation>Unit:</translation>
    </message>
    <message>
        <source>μW/cm²</source>
        <translation>μW/cm²</translation>
    </message>
    <message>
        <source>W/m²</source>
        <translation>W/m²</translation>
    </message>
    <message>
        <source>Trigger Setup</source>
        <translation>Trigger Setup</translation>
    </message>
    <message>
        <source>Trigger Mode:</source>
        <translation>Trigger Mode:</translation>
    </message>
    <message>
        <source>Trigger Band:</source>
        <translation>Trigger Band:</translation>
    </message>
    <message>
        <source>Trigger Power:</source>
        <translation>Trigger Power:</translation>
    </message>
    <message>
        <source>0.5</source>
        <translation>0.5</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>UV Energy:</source>
        <translation>UV Energy:</translation>
    </message>
    <message>
        <source>mJ/cm²</source>
        <translation>mJ/cm²</translation>
    </message>
    <message>
        <source>Max UV Power:</source>
        <translation>Max UV Power:</translation>
    </message>
    <message>
        <source>Max Temperature:</source>
        <translation>Max Temperature:</translation>
    </message>
    <message>
        <source>℃</source>
        <translatorcomment>Written with the degree sign: WenQuanYi Micro Hei, the usual Chinese font on Linux, draws U+2103 as an empty glyph.</translatorcomment>
        <translation>°C</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Time:</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>Energy </source>
        <translation>Energy </translation>
    </message>
    <message>
        <source>(mJ/cm²)</source>
        <translation>(mJ/cm²)</translation>
    </message>
    <message>
        <source>Max Power </source>
        <translation>Max Power </translation>
    </message>
    <message>
        <source>(mW/cm²)</source>
        <translation>(mW/cm²)</translation>
    </message>
    <message>
        <source>Get Data</source>
        <translation>Get Data</translation>
    </message>
    <message>
        <source>UV Power Curve</source>
        <translation>UV Power Curve</translation>
    </message>
    <message>
        <source>Temperature Curve</source>
        <translation>Temperature Curve</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>Save UV Power</source>
        <translation>Save UV Power</translation>
    </message>
    <message>
        <source>Save Temperature</source>
        <translation>Save Temperature</translation>
    </message>
    <message>
        <source>Kestrel UV Instruments Co., Ltd.</source>
        <translation>Kestrel UV Instruments Co., Ltd.</translation>
    </message>
    <message>
        <source>www.example.com</source>
        <translation>www.example.com</translation>
    </message>
    <message>
        <source>Trigger Power must between 0.5-5!</source>
        <translation>Trigger Power must between 0.5-5!</translation>
    </message>
    <message>
        <source>Trigger Power must between 5-50!</source>
        <translation>Trigger Power must between 5-50!</translation>
    </message>
    <message>
        <source>Trigger Power must between 100-5000!</source>
        <translation>Trigger Power must between 100-5000!</translation>
    </message>
    <message>
        <source>Trigger Power must between 1-50!</source>
        <translation>Trigger Power must between 1-50!</translation>
    </message>
    <message>
        <source>Trigger Power must between 0.1-5.0!</source>
        <translation>Trigger Power must between 0.1-5.0!</translation>
    </message>
    <message>
        <source>Storing data to Excel</source>
        <translation>Storing data to Excel</translation>
    </message>
    <message>
        <source>No data for Storing to Excel!</source>
        <translation>No data for Storing to Excel!</translation>
    </message>
    <message>
        <source>Can&apos;t overwrite this file, maybe the file is in use!</source>
        <translation>Can&apos;t overwrite this file, maybe the file is in use!</translation>
    </message>
    <message>
        <source>This file type holds at most %1 rows; the measurement has %2.</source>
        <translation>This file type holds at most %1 rows; the measurement has %2.</translation>
    </message>
    <message>
        <source>An .xls file holds at most %1 rows; the measurement has %2. Please choose the xlsx file type.</source>
        <translation>An .xls file holds at most %1 rows; the measurement has %2. Please choose the xlsx file type.</translation>
    </message>
    <message>
        <source>Storing data</source>
        <translation>Storing data</translation>
    </message>
    <message>
        <source>Storing data failed, Can&apos;t open file!</source>
        <translation>Storing data failed, Can&apos;t open file!</translation>
    </message>
    <message>
        <source>Storing data,please wait...</source>
        <translation>Storing data,please wait...</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>cancel</translation>
    </message>
    <message>
        <source>export</source>
        <translation>export</translation>
    </message>
    <message>
        <source>Export data failed!</source>
        <translation>Export data failed!</translation>
    </message>
    <message>
        <source>excel file (*.xls)</source>
        <translation>excel file (*.xls)</translation>
    </message>
    <message>
        <source>excel file (*.xlsx)</source>
        <translation>excel file (*.xlsx)</translation>
    </message>
    <message>
        <source>Excel 2007(*.xls)</source>
        <translation>Excel 2007(*.xls)</translation>
    </message>
    <message>
        <source>Excel 2007(*.xlsx)</source>
        <translation>Excel 2007(*.xlsx)</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>band, column heading</comment>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Download progress</source>
        <translation>Download progress</translation>
    </message>
    <message>
        <source>Instrument connected</source>
        <translation>Instrument connected</translation>
    </message>
    <message>
        <source>No instrument connected</source>
        <translation>No instrument connected</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>UV Power Curve</source>
        <translation>UV Power Curve</translation>
    </message>
    <message>
        <source>Temperature Curve</source>
        <translation>Temperature Curve</translation>
    </message>
    <message>
        <source>Test Report1</source>
        <extracomment>The title of the Chinese report, in Chinese.</extracomment>
        <translation>Test Report1</translation>
    </message>
    <message>
        <source>Test Report</source>
        <extracomment>The English title; the Chinese report keeps it, in English, as the subtitle.</extracomment>
        <translation>Test Report</translation>
    </message>
    <message>
        <source>Device: </source>
        <translation>Device: </translation>
    </message>
    <message>
        <source>SN:</source>
        <translation>SN:</translation>
    </message>
    <message>
        <source>Machine No:</source>
        <translation>Machine No:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Date:</translation>
    </message>
    <message>
        <source>Company:</source>
        <translation>Company:</translation>
    </message>
    <message>
        <source>Test Data</source>
        <translation>Test Data</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>Power(Max)</source>
        <translation>Power(Max)</translation>
    </message>
    <message>
        <source>Energy</source>
        <translation>Energy</translation>
    </message>
    <message>
        <source>UVAPower(Max)</source>
        <translation>UVAPower(Max)</translation>
    </message>
    <message>
        <source>UVAEnergy</source>
        <translation>UVAEnergy</translation>
    </message>
    <message>
        <source>UVBPower(Max)</source>
        <translation>UVBPower(Max)</translation>
    </message>
    <message>
        <source>UVBEnergy</source>
        <translation>UVBEnergy</translation>
    </message>
    <message>
        <source>UVCPower(Max)</source>
        <translation>UVCPower(Max)</translation>
    </message>
    <message>
        <source>UVCEnergy</source>
        <translation>UVCEnergy</translation>
    </message>
    <message>
        <source>UVVPower(Max)</source>
        <translation>UVVPower(Max)</translation>
    </message>
    <message>
        <source>UVVEnergy</source>
        <translation>UVVEnergy</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Temperature(Max)</source>
        <translation>Temperature(Max)</translation>
    </message>
    <message>
        <source> Tester:</source>
        <translation> Tester:</translation>
    </message>
    <message>
        <source> Auditor:</source>
        <translation> Auditor:</translation>
    </message>
    <message>
        <source>error</source>
        <translation>error</translation>
    </message>
</context>
<context>
    <name>ReportPage</name>
    <message>
        <source>Report</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>The report could not be printed.</source>
        <translation>The report could not be printed.</translation>
    </message>
    <message>
        <source>UV Power Curve</source>
        <translation>UV Power Curve</translation>
    </message>
    <message>
        <source>Temperature Curve</source>
        <translation>Temperature Curve</translation>
    </message>
</context>
<context>
    <name>TempCurvePage</name>
    <message>
        <source>Temperature Curve</source>
        <translation>Temperature Curve</translation>
    </message>
    <message>
        <source>Coordinate Axis Set</source>
        <translation>Coordinate Axis Set</translation>
    </message>
    <message>
        <source>Auto Set</source>
        <translation>Auto Set</translation>
    </message>
</context>
<context>
    <name>UVPowerCurvePage</name>
    <message>
        <source>UV Power Curve</source>
        <translation>UV Power Curve</translation>
    </message>
    <message>
        <source>Coordinate Axis Set</source>
        <translation>Coordinate Axis Set</translation>
    </message>
    <message>
        <source>Auto Set</source>
        <translation>Auto Set</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Warn</source>
        <translation>Warn</translation>
    </message>
    <message>
        <source>Device already opened.</source>
        <translation>Device already opened.</translation>
    </message>
</context>
</TS>
