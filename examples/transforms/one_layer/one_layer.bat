@REM 選択した文字を書込レイヤに移します（Python の例）
REM #jww
REM #cd
REM #zc
REM #bz
REM #h3
REM #hc 書込レイヤに移す文字を選択してください
REM #g1
REM #gn
REM #e
@echo off
py -3 one_layer.py JWC_TEMP.TXT
