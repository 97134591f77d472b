@REM 選択した文字の枠を線で描きます（Python の例）
REM #jww
REM #cd
REM #zc
REM #bz
REM #h3
REM #hc 枠を描く文字を選択してください
REM #g1
REM #gn
REM #e
@echo off
py -3 text_boxes.py JWC_TEMP.TXT
