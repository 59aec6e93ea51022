<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>InformationPage</name>
    <message>
        <source>information</source>
        <translation>报告信息</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>设备：</translation>
    </message>
    <message>
        <source>SN:</source>
        <translation>序列号：</translation>
    </message>
    <message>
        <source>Machine No:</source>
        <translation>机台编号：</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>日期：</translation>
    </message>
    <message>
        <source>Company:</source>
        <translation>公司：</translation>
    </message>
    <message>
        <source>Tester:</source>
        <translation>检测人：</translation>
    </message>
    <message>
        <source>Auditor:</source>
        <translation>审核人：</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>报告</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>UV Energy Meter</source>
        <translation>UV能量计</translation>
    </message>
</context>
<context>
    <name>ProducePage</name>
    <message>
        <source>warn</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Please Connecting instrument!</source>
        <translation>请连接仪器！</translation>
    </message>
    <message>
        <source>information</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Warn</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Read instrument Error!</source>
        <translation>读取仪器失败！</translation>
    </message>
    <message>
        <source>parameter configuration success!</source>
        <translation>参数设置成功！</translation>
    </message>
    <message>
        <source>Write instrument Error!</source>
        <translation>写入仪器失败！</translation>
    </message>
    <message>
        <source>Read language Error!</source>
        <translation>读取语言设置失败！</translation>
    </message>
    <message>
        <source>Please select at least one measure band！</source>
        <translation>请至少选择一个测量波段！</translation>
    </message>
    <message>
        <source>Write language Error!</source>
        <translation>写入语言设置失败！</translation>
    </message>
    <message>
        <source>Read curve data fail!</source>
        <translation>读取曲线数据失败！</translation>
    </message>
    <message>
        <source>Getting data,please wait …</source>
        <translation>正在获取数据，请稍候…</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Failed to read device information!</source>
        <translation>读取设备信息失败！</translation>
    </message>
    <message>
        <source>Read key infomation fail!</source>
        <translation>读取仪器识别信息失败！</translation>
    </message>
    <message>
        <source>Read MeterNo Fail!</source>
        <translation>读取仪器表号失败！</translation>
    </message>
    <message>
        <source>Getting data,please wait   </source>
        <translation>正在获取数据，请稍候…</translation>
    </message>
    <message>
        <source>please get data first!</source>
        <translation>请先获取数据！</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>测量</translation>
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
        <translation>设备信息</translation>
    </message>
    <message>
        <source>SN:</source>
        <translation>序列号：</translation>
    </message>
    <message>
        <source>Device Name:</source>
        <translation>设备名称：</translation>
    </message>
    <message>
        <source>Firmware Version:</source>
        <translation>固件版本：</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Trigger mode</source>
        <translation>触发模式</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>手动</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Trigger Power</source>
        <translation>触发功率</translation>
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
        <translation>平滑滤波</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>关闭</translation>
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
        <translation>读取</translation>
    </message>
    <message>
        <source>General Setup</source>
        <translation>常规设置</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>语言：</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>Measure Band:</source>
        <translation>测量波段：</translation>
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
        <translation>平滑滤波：</translation>
    </message>
    <message>
        <source>Standard Selection:</source>
        <translation>标准选择：</translation>
    </message>
    <message>
        <source>BW-STD(Enterprise)</source>
        <translation>BW-STD(企业标准)</translation>
    </message>
    <message>
        <source>JJG 879-2015(National)</source>
        <translation>JJG 879-2015(国家标准)</translation>
    </message>
    <message>
        <source>Unit:</source>
        <translation>单位：</translation>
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
        <translation>触发设置</translation>
    </message>
    <message>
        <source>Trigger Mode:</source>
        <translation>触发模式：</translation>
    </message>
    <message>
        <source>Trigger Band:</source>
        <translation>触发波段：</translation>
    </message>
    <message>
        <source>Trigger Power:</source>
        <translation>触发功率：</translation>
    </message>
    <message>
        <source>0.5</source>
        <translation>0.5</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>测量数据</translation>
    </message>
    <message>
        <source>UV Energy:</source>
        <translation>紫外能量：</translation>
    </message>
    <message>
        <source>mJ/cm²</source>
        <translation>mJ/cm²</translation>
    </message>
    <message>
        <source>Max UV Power:</source>
        <translation>峰值功率：</translation>
    </message>
    <message>
        <source>Max Temperature:</source>
        <translation>最高温度：</translation>
    </message>
    <message>
        <source>℃</source>
        <translatorcomment>Written with the degree sign: WenQuanYi Micro Hei, the usual Chinese font on Linux, draws U+2103 as an empty glyph.</translatorcomment>
        <translation>°C</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>时间：</translation>
    </message>
    <message>
        <source>S</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>Energy </source>
        <translation>能量</translation>
    </message>
    <message>
        <source>(mJ/cm²)</source>
        <translation>(mJ/cm²)</translation>
    </message>
    <message>
        <source>Max Power </source>
        <translation>峰值功率</translation>
    </message>
    <message>
        <source>(mW/cm²)</source>
        <translation>(mW/cm²)</translation>
    </message>
    <message>
        <source>Get Data</source>
        <translation>获取数据</translation>
    </message>
    <message>
        <source>UV Power Curve</source>
        <translation>紫外功率曲线</translation>
    </message>
    <message>
        <source>Temperature Curve</source>
        <translation>温度曲线</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>报告</translation>
    </message>
    <message>
        <source>Save UV Power</source>
        <translation>保存功率数据</translation>
    </message>
    <message>
        <source>Save Temperature</source>
        <translation>保存温度数据</translation>
    </message>
    <message>
        <source>Kestrel UV Instruments Co., Ltd.</source>
        <translation>Kestrel 紫外仪器有限公司</translation>
    </message>
    <message>
        <source>www.example.com</source>
        <translation>www.example.com</translation>
    </message>
    <message>
        <source>Trigger Power must between 0.5-5!</source>
        <translation>触发功率必须在 0.5～5 之间！</translation>
    </message>
    <message>
        <source>Trigger Power must between 5-50!</source>
        <translation>触发功率必须在 5～50 之间！</translation>
    </message>
    <message>
        <source>Trigger Power must between 100-5000!</source>
        <translation>触发功率必须在 100～5000 之间！</translation>
    </message>
    <message>
        <source>Trigger Power must between 1-50!</source>
        <translation>触发功率必须在 1～50 之间！</translation>
    </message>
    <message>
        <source>Trigger Power must between 0.1-5.0!</source>
        <translation>触发功率必须在 0.1～5.0 之间！</translation>
    </message>
    <message>
        <source>Storing data to Excel</source>
        <translation>保存数据到 Excel</translation>
    </message>
    <message>
        <source>No data for Storing to Excel!</source>
        <translation>没有可保存到 Excel 的数据！</translation>
    </message>
    <message>
        <source>Can&apos;t overwrite this file, maybe the file is in use!</source>
        <translation>无法覆盖该文件，文件可能正在被使用！</translation>
    </message>
    <message>
        <source>This file type holds at most %1 rows; the measurement has %2.</source>
        <translation>该文件类型最多容纳 %1 行，本次测量有 %2 行。</translation>
    </message>
    <message>
        <source>An .xls file holds at most %1 rows; the measurement has %2. Please choose the xlsx file type.</source>
        <translation>.xls 文件最多容纳 %1 行，本次测量有 %2 行。请选择 xlsx 文件类型。</translation>
    </message>
    <message>
        <source>Storing data</source>
        <translation>保存数据</translation>
    </message>
    <message>
        <source>Storing data failed, Can&apos;t open file!</source>
        <translation>保存数据失败，无法打开文件！</translation>
    </message>
    <message>
        <source>Storing data,please wait...</source>
        <translation>正在保存数据，请稍候…</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Export data failed!</source>
        <translation>导出数据失败！</translation>
    </message>
    <message>
        <source>excel file (*.xls)</source>
        <translation>Excel 文件 (*.xls)</translation>
    </message>
    <message>
        <source>excel file (*.xlsx)</source>
        <translation>Excel 文件 (*.xlsx)</translation>
    </message>
    <message>
        <source>Excel 2007(*.xls)</source>
        <translation>Excel 文件 (*.xls)</translation>
    </message>
    <message>
        <source>Excel 2007(*.xlsx)</source>
        <translation>Excel 2007 文件 (*.xlsx)</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>band, column heading</comment>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Download progress</source>
        <translation>下载进度</translation>
    </message>
    <message>
        <source>Instrument connected</source>
        <translation>仪器已连接</translation>
    </message>
    <message>
        <source>No instrument connected</source>
        <translation>未连接仪器</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>UV Power Curve</source>
        <translation>紫外功率曲线</translation>
    </message>
    <message>
        <source>Temperature Curve</source>
        <translation>温度曲线</translation>
    </message>
    <message>
        <source>Test Report1</source>
        <extracomment>The title of the Chinese report, in Chinese.</extracomment>
        <translation>紫外能量测试报告</translation>
    </message>
    <message>
        <source>Test Report</source>
        <extracomment>The English title; the Chinese report keeps it, in English, as the subtitle.</extracomment>
        <translation>Test Report</translation>
    </message>
    <message>
        <source>Device: </source>
        <translation>设备：</translation>
    </message>
    <message>
        <source>SN:</source>
        <translation>序列号：</translation>
    </message>
    <message>
        <source>Machine No:</source>
        <translation>机台编号：</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>日期：</translation>
    </message>
    <message>
        <source>Company:</source>
        <translation>公司：</translation>
    </message>
    <message>
        <source>Test Data</source>
        <translation>测试数据</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>项目</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>数值</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>Power(Max)</source>
        <translation>峰值功率</translation>
    </message>
    <message>
        <source>Energy</source>
        <translation>能量</translation>
    </message>
    <message>
        <source>UVAPower(Max)</source>
        <translation>UVA 峰值功率</translation>
    </message>
    <message>
        <source>UVAEnergy</source>
        <translation>UVA 能量</translation>
    </message>
    <message>
        <source>UVBPower(Max)</source>
        <translation>UVB 峰值功率</translation>
    </message>
    <message>
        <source>UVBEnergy</source>
        <translation>UVB 能量</translation>
    </message>
    <message>
        <source>UVCPower(Max)</source>
        <translation>UVC 峰值功率</translation>
    </message>
    <message>
        <source>UVCEnergy</source>
        <translation>UVC 能量</translation>
    </message>
    <message>
        <source>UVVPower(Max)</source>
        <translation>UVV 峰值功率</translation>
    </message>
    <message>
        <source>UVVEnergy</source>
        <translation>UVV 能量</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Temperature(Max)</source>
        <translation>最高温度</translation>
    </message>
    <message>
        <source> Tester:</source>
        <translation>检测人：</translation>
    </message>
    <message>
        <source> Auditor:</source>
        <translation>审核人：</translation>
    </message>
    <message>
        <source>error</source>
        <translation>错误</translation>
    </message>
</context>
<context>
    <name>ReportPage</name>
    <message>
        <source>Report</source>
        <translation>测试报告</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>报告信息</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>The report could not be printed.</source>
        <translation>报告打印失败。</translation>
    </message>
    <message>
        <source>UV Power Curve</source>
        <translation>紫外功率曲线</translation>
    </message>
    <message>
        <source>Temperature Curve</source>
        <translation>温度曲线</translation>
    </message>
</context>
<context>
    <name>TempCurvePage</name>
    <message>
        <source>Temperature Curve</source>
        <translation>温度曲线</translation>
    </message>
    <message>
        <source>Coordinate Axis Set</source>
        <translation>坐标轴设置</translation>
    </message>
    <message>
        <source>Auto Set</source>
        <translation>自动缩放</translation>
    </message>
</context>
<context>
    <name>UVPowerCurvePage</name>
    <message>
        <source>UV Power Curve</source>
        <translation>紫外功率曲线</translation>
    </message>
    <message>
        <source>Coordinate Axis Set</source>
        <translation>坐标轴设置</translation>
    </message>
    <message>
        <source>Auto Set</source>
        <translation>自动缩放</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Warn</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Device already opened.</source>
        <translation>设备已被打开。</translation>
    </message>
</context>
</TS>
