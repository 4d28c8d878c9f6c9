import configparser

ini = configparser.ConfigParser(interpolation=None)
for i in range(@N@):
    ini.add_section('Section' + str(i))
    ini.set('Section' + str(i), 'Key', str(i * 7))
for i in range(@N@):
    if i % 4 != 0:
        ini.remove_section('Section' + str(i))
sections = ini.sections()
print(str(len(sections)) + ' ' + sections[-1].lower() + ' ' + ini.get('Section' + str(@N@ // 2), 'key', fallback='?'))
